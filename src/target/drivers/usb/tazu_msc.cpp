// The USB mass-storage device. Until it lands only the connect line is
// driven (PB10 low pulls D+ up), so the board sees the USB mode.
#include "target/drivers/usb/usb.h"

#include "cm3/gpio.h"

void MSC_Enable(void) {
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO10);
    gpio_clear(GPIOB, GPIO10);
}
