#include "version.h"

#ifndef QV_COMMIT
#define QV_COMMIT "unknown"
#endif

const char QuorvanelVersion[] = "tazu-f7-v0.1.0-" QV_COMMIT;
