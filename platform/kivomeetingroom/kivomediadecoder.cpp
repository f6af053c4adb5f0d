#include "platform/kivomeetingroom/kivomediadecoder.h"
