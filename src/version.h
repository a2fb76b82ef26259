// The firmware's version string: target-variant-vMAJOR.MINOR.PATCH-commit.
#pragma once

extern const char QuorvanelVersion[];
