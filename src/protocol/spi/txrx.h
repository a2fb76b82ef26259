// The antenna modes the radio chip drivers switch between.
#pragma once

enum TXRX_State { TXRX_OFF = 0, TX_EN = 1, RX_EN = 2 };
