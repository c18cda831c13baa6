#pragma once
// The three desktop services, in the order start-up adds them: single instance, start with the session,
// window state.

#include "services/autostart_service.h"
#include "services/single_instance_service.h"
#include "services/window_state_service.h"
