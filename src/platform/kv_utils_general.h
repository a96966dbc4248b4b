#pragma once
// The general utilities of KVUtils: numbered names and string edits, time,
// throttles, delayed jobs and random numbers, node searches, bezier paths, and
// the device and file helpers.
#include "platform/kv_utils_device.h"
#include "platform/kv_utils_nodes.h"
#include "platform/kv_utils_paths.h"
#include "platform/kv_utils_strings.h"
#include "platform/kv_utils_time.h"
