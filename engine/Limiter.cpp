#include "engine/Limiter.h"
