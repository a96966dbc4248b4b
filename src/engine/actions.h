#pragma once
// Every action in one include.
#include "engine/action.h"
#include "engine/action_composite.h"
#include "engine/action_ease.h"
#include "engine/action_instant.h"
#include "engine/action_interval.h"
#include "engine/action_manager.h"
#include "engine/easing.h"
