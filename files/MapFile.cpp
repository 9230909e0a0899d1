#include "files/MapFile.h"
