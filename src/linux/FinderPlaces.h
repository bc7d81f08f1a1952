#pragma once

#include "finder/UserPlaces.h"
