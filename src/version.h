// The firmware's version: target-variant-vMAJOR.MINOR.PATCH-commit, made from
// the git description at build time (at most 63 characters).
#pragma once

extern const char QuorvanelVersion[];
