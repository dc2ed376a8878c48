// The one door into the window layer: everything the program may call.
#pragma once

#include "api/base.h"
#include "api/dos.h"
#include "api/gpi.h"
#include "api/help.h"
#include "api/prf.h"
#include "api/stddlg.h"
#include "api/win.h"
