/* Resource ids of vextral.exe, shared by the resource script and the code. */
#pragma once

#define VEXTRAL_ICON_PROGRAM 1

#define VEXTRAL_PNG_START_IDLE 101
#define VEXTRAL_PNG_START_IDLE_HOT 102
#define VEXTRAL_PNG_START_RUNNING 103
#define VEXTRAL_PNG_START_RUNNING_HOT 104
#define VEXTRAL_PNG_BUSY_FRAMES 105
#define VEXTRAL_PNG_CUSTOM_SERVERS 106
#define VEXTRAL_PNG_REFRESH 107
#define VEXTRAL_PNG_PEERS 108
#define VEXTRAL_PNG_COPY 109
#define VEXTRAL_PNG_EXTRA_PARAMS 110
#define VEXTRAL_PNG_TIP 111
#define VEXTRAL_PNG_SAVE 112

/* The companion programs, written to the temporary directory at run time. */
#define VEXTRAL_PAYLOAD_EDGE 201
#define VEXTRAL_PAYLOAD_SIGNAL_TOOL 202
#define VEXTRAL_PAYLOAD_TAP_INSTALLER 203
