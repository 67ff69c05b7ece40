/*
 * Holds the module handle in one atomic; the release store pairs with the acquire load, so readers
 * see prior writes.
 */
#include "framework/ModuleInstance.h"

#include <atomic>

namespace
{
std::atomic<void*> moduleInstance{nullptr};
}

void SetModuleInstance(void* instance) noexcept
{
    moduleInstance.store(instance, std::memory_order_release);
}

void* ModuleInstance() noexcept
{
    return moduleInstance.load(std::memory_order_acquire);
}
