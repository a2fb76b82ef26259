// The common dialogs' texts as the firmware raises them, and their trace:
// what a run without a screen shows of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "misc/misc.h"
#include "pages/text/dialog_text.h"
#include "protocol/protocol_fixture.h"

namespace {

// Each test calls the text builders directly; the listener is added after the base set-up, so
// `traced` holds only the messages sent from then on.
class DialogText : public qvtest::ProtocolFixture {
  protected:
    void SetUp() override {
        ProtocolFixture::SetUp();
        sim::mcu().itm.listen([this](const std::string& m) { traced.push_back(m); });
    }
    std::vector<std::string> traced;
};

TEST_F(DialogText, MissingModulesNameTheFirstAndHintAtMore) {
    struct Row {
        const char* name;
        std::vector<int> missing;  // slots of the five
        const char* text;
    } rows[] = {
        {"one radio", {2}, "Missing Modules:\n CC2500"},
        {"two radios", {2, 3}, "Missing Modules:\n CC2500 ..."},
        {"three radios", {0, 2, 3}, "Missing Modules:\n CYRF6936 ..."},
        {"the multi-module switch wins", {2, 4}, "Missing Modules:\nMultiMod"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A null entry means the slot's module is present. Slots 0, 2 and 3 missing give slot 0's
        // name and " ...", while slot 4 replaces the whole list.
        const char* missing[MAX_MODULES] = {};
        for (int m : r.missing) missing[m] = MODULE_NAME[m];
        EXPECT_STREQ(PAGE_ModuleText(missing), r.text);
    }
}

// The clock does not run between the two calls, so 5000 ms reads as a full 5 seconds. BIND_FOREVER
// drops the last line.
TEST_F(DialogText, BindingShowsNineCharactersOfTheNameAndTheTimeLeft) {
    strlcpy(Model.name, "Longwinded plane", sizeof Model.name);
    PROTOCOL_SetBindState(5000);
    EXPECT_STREQ(PAGE_BindingText(), "Binding Longwinde...\nPress ENT to stop\n5 seconds left");
    PROTOCOL_SetBindState(BIND_FOREVER);
    EXPECT_STREQ(PAGE_BindingText(), "Binding Longwinde...\nPress ENT to stop");
}

TEST_F(DialogText, SafetyDescribesTheFirstUnsafeSlotOnly) {
    Model.safety[INP_THROTTLE] = SAFE_MIN;
    Model.safety[INP_RUDDER] = SAFE_MAX;
    // Values are hundredths of a percent and the fraction is dropped: 2599 shows as 25%.
    raw[INP_THROTTLE] = 2599;
    EXPECT_STREQ(PAGE_SafetyText((u64{1} << INP_THROTTLE) | (u64{1} << INP_RUDDER)), "THR is 25%,\nsafe value = -100%");
    EXPECT_STREQ(PAGE_SafetyText(u64{1} << INP_RUDDER), "RUD is 0%,\nsafe value = 100%");
    EXPECT_STREQ(PAGE_SafetyText(0), "");
}

// Repeats 100 ms apart count as one showing. After a 1000 ms gap the same text counts as new, and
// the empty text adds no entry, which leaves three.
TEST_F(DialogText, ATextRaisedOnEveryPassIsTracedOnceUntilItChangesOrComesBack) {
    for (int pass = 0; pass < 5; ++pass) {
        PAGE_TraceDialog("THR is 25%,\nsafe value = -100%");
        run_for(sim::ms(100));
    }
    PAGE_TraceDialog("THR is 10%,\nsafe value = -100%");
    run_for(sim::ms(1000));
    PAGE_TraceDialog("THR is 10%,\nsafe value = -100%");
    PAGE_TraceDialog("");
    EXPECT_EQ(traced, (std::vector<std::string>{"THR is 25%,\nsafe value = -100%", "THR is 10%,\nsafe value = -100%",
                                                "THR is 10%,\nsafe value = -100%"}));
}

}  // namespace
