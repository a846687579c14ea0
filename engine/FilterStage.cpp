#include "engine/FilterStage.h"
