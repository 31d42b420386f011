#pragma once

namespace vextral {

// Whether the program runs with administrator rights, by IsNTAdmin of advpack.dll. False when
// the library or the function cannot be found.
bool isNtAdmin();

}  // namespace vextral
