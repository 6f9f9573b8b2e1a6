#pragma once
#include "support/money_print.h"
