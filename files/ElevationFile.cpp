#include "files/ElevationFile.h"
