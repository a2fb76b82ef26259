// The USB port's wiring: D+ and D- on PA11/PA12, the D+ pull-up switched by
// PB10 (low connects), and the interrupts that run the device stack.
#include "cm3/gpio.h"
#include "cm3/nvic.h"
#include "cm3/rcc.h"
#include "cm3/usbd.h"
#include "target/drivers/usb/usb.h"
#include "target/drivers/usb/usb_msc.h"

void USB_Enable(unsigned use_interrupt) {
    rcc_periph_clock_enable(RCC_GPIOA);
    rcc_periph_clock_enable(RCC_GPIOB);
    gpio_set_mode(GPIOA, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO11 | GPIO12);
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO10);
    gpio_clear(GPIOB, GPIO10);
    if (use_interrupt) {
        nvic_enable_irq(NVIC_USB_LP_CAN_RX0_IRQ);
        nvic_enable_irq(NVIC_USB_WAKEUP_IRQ);
    }
}

void USB_Disable(void) {
    nvic_disable_irq(NVIC_USB_LP_CAN_RX0_IRQ);
    nvic_disable_irq(NVIC_USB_WAKEUP_IRQ);
    gpio_set(GPIOB, GPIO10);
}

extern "C" void isr_usb_lp_can_rx0(void) {
    if (msc.usbd_dev) usbd_poll(msc.usbd_dev);
}

extern "C" void isr_usb_wakeup(void) {
    if (msc.usbd_dev) usbd_poll(msc.usbd_dev);
}
