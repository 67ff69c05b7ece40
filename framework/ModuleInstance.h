#pragma once

// The plug-in module this code runs in, as the platform knows it: an HINSTANCE on Windows,
// stored by the module's load notification before any instance exists and read when an
// instance builds its editor (its window class and font resources belong to the module). Null
// in programs and on platforms whose modules have no such handle.
void SetModuleInstance(void* instance) noexcept;
void* ModuleInstance() noexcept;
