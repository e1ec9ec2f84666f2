// A counting malloc: the benchmark executable defines the C allocation functions itself, so
// that every heap allocation of the process, operator new included (the C++ library's calls
// malloc), passes through here before reaching the C library's own allocator.

#include "allocations.h"

#include <cerrno>  // EINVAL, ENOMEM
#include <cstddef> // std::size_t

extern "C"
{
    // The C library's allocator under its internal names, which it exports for this use.
    void* __libc_malloc(std::size_t taille);
    void* __libc_calloc(std::size_t nombre, std::size_t taille);
    void* __libc_realloc(void* bloc, std::size_t taille);
    void* __libc_memalign(std::size_t alignement, std::size_t taille);
    void __libc_free(void* bloc);
}

namespace
{
// Allocations since the process started. Not atomic: the benchmark runs on one thread, and a
// count that another thread would disturb is not the one it reads.
std::uint64_t allocations = 0;
} // namespace

std::uint64_t compteAllocations()
{
    return allocations;
}

extern "C"
{
    void* malloc(std::size_t taille) noexcept
    {
        ++allocations;
        return __libc_malloc(taille);
    }

    void* calloc(std::size_t nombre, std::size_t taille) noexcept
    {
        ++allocations;
        return __libc_calloc(nombre, taille);
    }

    void* realloc(void* bloc, std::size_t taille) noexcept
    {
        ++allocations;
        return __libc_realloc(bloc, taille);
    }

    void* aligned_alloc(std::size_t alignement, std::size_t taille) noexcept
    {
        ++allocations;
        return __libc_memalign(alignement, taille);
    }

    void* memalign(std::size_t alignement, std::size_t taille) noexcept
    {
        ++allocations;
        return __libc_memalign(alignement, taille);
    }

    int posix_memalign(void** bloc, std::size_t alignement, std::size_t taille) noexcept
    {
        ++allocations;
        if (alignement % sizeof(void*) != 0 || (alignement & (alignement - 1)) != 0)
            return EINVAL;
        void* p = __libc_memalign(alignement, taille);
        if (p == nullptr)
            return ENOMEM;
        *bloc = p;
        return 0;
    }

    void free(void* bloc) noexcept
    {
        __libc_free(bloc);
    }
}
