// Firmware functions and data that only module images use. The part's link drops
// unreferenced code, so this table, kept by the linker script, holds them in.
#include <string.h>

#include "cm3/dma.h"
#include "cm3/gpio.h"
#include "cm3/nvic.h"
#include "cm3/rcc.h"
#include "cm3/spi.h"
#include "cm3/timer.h"
#include "cm3/usart.h"
#include "misc/misc.h"
#include "mixer.h"
#include "protocol/protocol.h"
#include "rftools.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/serial/uart.h"
#include "target/tx/tazu/common/spi_proto.h"
#include "telemetry.h"

// Address constants, so the table is static data and needs no constructor.
#define FN(f) reinterpret_cast<const void*>(&(f))
#define DATA(d) const_cast<const void*>(static_cast<const volatile void*>(&(d)))

__attribute__((used, section(".module_exports"))) extern const void* const module_exports[] = {
    // Services
    FN(CLOCK_StartTimer), FN(CLOCK_StopTimer), FN(CLOCK_RunMixer), FN(CLOCK_getms), FN(_usleep),
    FN(PROTOCOL_SetBindState), FN(MCU_SerialNumber), FN(rand32_r), FN(memset), FN(memcpy), FN(memcmp),
    FN(UART_Initialize), FN(UART_SetDataRate), FN(UART_SetFormat), FN(UART_Stop), FN(TELEMETRY_SetUpdated),
    // The radio bus
    FN(spi_xfer), FN(PROTO_CS_LO), FN(PROTO_CS_HI), FN(SPI_ProtoGetPinConfig), FN(SPI_ConfigSwitch),
    FN(PROTOCOL_SetSwitch),
    // Peripheral library: the pulse output and the serial frame sender
    FN(dma_channel_reset), FN(dma_set_peripheral_address), FN(dma_set_memory_address),
    FN(dma_set_number_of_data), FN(dma_set_read_from_memory), FN(dma_enable_memory_increment_mode),
    FN(dma_set_peripheral_size), FN(dma_set_memory_size), FN(dma_set_priority),
    FN(dma_enable_transfer_complete_interrupt), FN(dma_disable_transfer_complete_interrupt),
    FN(dma_enable_channel), FN(dma_disable_channel), FN(gpio_set_mode), FN(nvic_disable_irq),
    FN(rcc_periph_clock_enable), FN(rcc_periph_clock_disable), FN(rcc_periph_reset_pulse),
    FN(timer_set_mode), FN(timer_set_prescaler), FN(timer_set_period), FN(timer_set_oc_mode),
    FN(timer_set_oc_value), FN(timer_set_oc_polarity_high), FN(timer_set_oc_polarity_low),
    FN(timer_enable_oc_output), FN(timer_enable_break_main_output), FN(timer_set_dma_on_update_event),
    FN(timer_enable_irq), FN(timer_generate_event), FN(timer_enable_counter), FN(timer_disable_counter),
    FN(usart_set_mode), FN(usart_enable_halfduplex), FN(usart_disable_halfduplex),
    FN(usart_halfduplex_enabled), FN(usart_enable_tx_dma),
    // Data the images read and write
    DATA(Channels), DATA(Model), DATA(Transmitter), DATA(mixer_sync), DATA(busy), DATA(Telemetry),
    DATA(Xn297dump),
};
