#include "LocalFiles.h"
