#include "platform/kivomeetingroom/kivocameracapture.h"
