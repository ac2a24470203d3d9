#pragma once

// True in the build for a distribution package (the CMake option TABORIN_PAKET). Such a program is
// installed and kept current by the package manager: it never writes into its own folder, reads
// its deployment settings from /etc/taborin and leaves updates to the system's packages. Code
// that behaves differently takes this as a parameter from the shell, so tests can try both.
inline constexpr bool izPaketa = TABORIN_PAKET != 0;
