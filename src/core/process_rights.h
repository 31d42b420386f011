#pragma once

namespace vextral {

// What a process's token says of its rights.
struct ProcessRights {
    bool elevated = false;               // an elevated token (UAC)
    bool system = false;                 // it runs as SYSTEM
    bool administratorsEnabled = false;  // the Administrators group counts (UAC off)
};

// Whether the process runs with administrator rights: only such a process can be an edge the
// launcher (which runs elevated) started. A plain user's process of the same file is the user's
// own, and the launcher neither adopts nor stops it.
bool runsWithAdministratorRights(const ProcessRights& rights);

}  // namespace vextral
