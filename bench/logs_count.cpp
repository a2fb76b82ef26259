// Cortex-M3 instructions of the main loop's periodic work of this subsystem,
// counted under QEMU by the instruction-count plugin between the two marker
// functions: one TIMER_Update with four running timers, one TELEMETRY_Alarm
// pass that evaluates an alarm, and one data-log record (datalog.bin in RAM,
// mem_file). Nothing here sounds: the buzzer's timer is not on this machine.
#include <stdio.h>
#include <string.h>

#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "datalog.h"
#include "inputs.h"
#include "mem_file.h"
#include "mixer.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "telemetry.h"
#include "telemetry_module.h"
#include "timer.h"

extern "C" {
// The plugin watches the entries of these two; they must stay real calls.
__attribute__((noinline, used)) void bench_begin(void) { __asm__ volatile(""); }
__attribute__((noinline, used)) void bench_end(void) { __asm__ volatile(""); }
}

namespace {

void say(const char* name) {
    printf("%s: ", name);
    fflush(stdout);
}

void timers(void) {
    Transmitter.power_alarm = 0;  // the inactivity check reads the button matrix, not on this machine
    const TimerType kinds[NUM_TIMERS] = {TIMER_STOPWATCH, TIMER_COUNTDOWN, TIMER_PERMANENT, TIMER_STOPWATCH_PROP};
    for (unsigned i = 0; i < NUM_TIMERS; ++i) {
        Model.timer[i] = {};
        Model.timer[i].type = kinds[i];
        Model.timer[i].src = INP_THROTTLE;
        Model.timer[i].resetsrc = INP_GEAR1;
        Model.timer[i].timer = 600;
    }
    raw[INP_THROTTLE] = 5000;
    raw[INP_GEAR1] = -10000;
    msecs = 10000;
    TIMER_Init();
    TIMER_Update();
    msecs = msecs + 100;
    say("TIMER_Update, four running timers");
    bench_begin();
    TIMER_Update();
    bench_end();
}

void alarms(void) {
    bench::telemetry_on();
    TELEMETRY_SetType(TELEM_DSM);
    for (int i = 0; i < NUM_TELEM_ALARMS; ++i) {
        Model.alarms[i] = {};
        Model.alarms[i].src = static_cast<u8>(11 + i);
        Model.alarms[i].value = 100;
        Model.alarms[i].threshold = 200;  // above its limit, far from sounding
        Telemetry.value[11 + i] = 150;
        TELEMETRY_SetUpdated(11 + i);
    }
    msecs = 20000;
    for (int i = 0; i < 2 * NUM_TELEM_ALARMS; ++i) TELEMETRY_Alarm();
    msecs = msecs + 600;
    say("TELEMETRY_Alarm pass, an alarm evaluated");
    bench_begin();
    TELEMETRY_Alarm();
    bench_end();
}

void record(const char* name, void (*select)(void)) {
    bench::mem_file_put("datalog.bin", std::string(4096, '\0'));
    memset(&Model.datalog, 0, sizeof Model.datalog);
    Model.datalog.enable = INP_GEAR1;
    raw[INP_GEAR1] = 10000;
    select();
    msecs = 30000;
    DATALOG_Init();
    DATALOG_Update();  // header and first record
    msecs = msecs + 1000;
    say(name);
    bench_begin();
    DATALOG_Update();
    bench_end();
}

void typical(void) {
    for (unsigned i : {0u, 1u, 40u, 41u, 42u, 43u, 65u, 66u, 67u, 68u, 69u, 70u, 71u, 72u})
        DATALOG_ApplyMask(i, 1);
}
void everything(void) {
    for (unsigned i = 0; i < DLOG_LAST; ++i) DATALOG_ApplyMask(i, 1);
}

}  // namespace

int main() {
    bench_begin();  // calibration: the markers alone
    bench_end();
    timers();
    alarms();
    record("data-log record, 2 timers, 4 sticks, 8 channels", typical);
    record("data-log record, every item", everything);
    return 0;
}
