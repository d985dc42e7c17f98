// Everything of the operating-system layer in one include.
#pragma once

#include "platform/os/batch.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/instance.h"
#include "platform/os/registry.h"
#include "platform/os/shell.h"
