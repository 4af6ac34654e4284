// The public key that verifies releases.
#pragma once

#include <string>

namespace arkvel_lib::updates {

// The compiled-in key; a test build of the program reads instead the key that its test made,
// from a file at a path fixed by the build (kept as the compiled-in one while that file is absent).
std::string release_pubkey(std::string compiled_in);

}  // namespace arkvel_lib::updates
