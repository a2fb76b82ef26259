// The firmware's version: target-variant-vMAJOR.MINOR.PATCH-commit.
#pragma once

extern const char QuorvanelVersion[];
