#include "engine/BandLeveler.h"
