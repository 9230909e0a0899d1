#include "model/TerrainMap.h"
