#include "platform/kivomeetingroom/kivoaudiostream.h"
