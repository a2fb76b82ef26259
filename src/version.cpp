/*
 * Defines the version text; QV_COMMIT must be a string literal.
 */
#include "version.h"

const char QuorvanelVersion[] = "tazuf7-text-v0.1.0-" QV_COMMIT;
