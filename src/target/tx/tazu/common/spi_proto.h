// The radio module bus (SPI2) and its chip selects.
#pragma once
#include "common.h"

void SPI_ProtoInit(void);
