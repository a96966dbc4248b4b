#pragma once
// KVUtils: the platform layer the game calls as KVUtils::name(...). One
// namespace, one header per job; include this one to get them all.
#include "platform/kv_utils_bridge.h"  // the Java side: actions, queries, answers
#include "platform/kv_utils_capture.h" // screen captures, the last screenshot and its saves
#include "platform/kv_utils_general.h" // names, strings, time, random, nodes, paths
#include "platform/kv_utils_sound.h"   // background track, effects, mute switches, fades
