// General-purpose I/O (STM32F1 style: a mode and a configuration per pin).
#pragma once
#include "cm3/common.h"
#include "cm3/memorymap.h"

enum : uint32_t {
    GPIOA = PERIPH_GPIOA, GPIOB = PERIPH_GPIOB, GPIOC = PERIPH_GPIOC,
    GPIOD = PERIPH_GPIOD, GPIOE = PERIPH_GPIOE,
};
enum : uint16_t {
    GPIO0 = 1u << 0, GPIO1 = 1u << 1, GPIO2 = 1u << 2, GPIO3 = 1u << 3,
    GPIO4 = 1u << 4, GPIO5 = 1u << 5, GPIO6 = 1u << 6, GPIO7 = 1u << 7,
    GPIO8 = 1u << 8, GPIO9 = 1u << 9, GPIO10 = 1u << 10, GPIO11 = 1u << 11,
    GPIO12 = 1u << 12, GPIO13 = 1u << 13, GPIO14 = 1u << 14, GPIO15 = 1u << 15,
    GPIO_ALL = 0xffff,
};
// MODE field.
enum : uint8_t {
    GPIO_MODE_INPUT = 0, GPIO_MODE_OUTPUT_10_MHZ = 1,
    GPIO_MODE_OUTPUT_2_MHZ = 2, GPIO_MODE_OUTPUT_50_MHZ = 3,
};
// CNF field: meaning depends on MODE (input or output).
enum : uint8_t {
    GPIO_CNF_INPUT_ANALOG = 0, GPIO_CNF_INPUT_FLOAT = 1, GPIO_CNF_INPUT_PULL_UPDOWN = 2,
    GPIO_CNF_OUTPUT_PUSHPULL = 0, GPIO_CNF_OUTPUT_OPENDRAIN = 1,
    GPIO_CNF_OUTPUT_ALTFN_PUSHPULL = 2, GPIO_CNF_OUTPUT_ALTFN_OPENDRAIN = 3,
};
// AFIO_MAPR serial-wire configuration.
enum : uint32_t {
    AFIO_MAPR_SWJ_CFG_FULL_SWJ = 0u << 24,
    AFIO_MAPR_SWJ_CFG_JTAG_OFF_SW_ON = 2u << 24,
    AFIO_MAPR_SWJ_CFG_JTAG_OFF_SW_OFF = 4u << 24,
};

void gpio_set_mode(uint32_t port, uint8_t mode, uint8_t cnf, uint16_t pins);
void gpio_set(uint32_t port, uint16_t pins);
void gpio_clear(uint32_t port, uint16_t pins);
void gpio_toggle(uint32_t port, uint16_t pins);
uint16_t gpio_get(uint32_t port, uint16_t pins);
uint16_t gpio_port_read(uint32_t port);
void gpio_port_write(uint32_t port, uint16_t data);
// Debug-port release and peripheral remaps (AFIO_MAPR).
void gpio_primary_remap(uint32_t swjcfg, uint32_t maps);
