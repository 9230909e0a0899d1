#include "model/ElevationMap.h"
