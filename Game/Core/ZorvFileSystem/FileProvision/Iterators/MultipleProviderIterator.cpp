/*
 * Chains the listings of several providers, of which the front one serves until it runs out. Init
 * keeps only listings that have an entry, and Advance removes the one that it exhausts. An empty
 * vector therefore means the end, and the front one can be read whenever HasFile is true.
 */
#include "ZorvFileSystem/FileProvision/Iterators/MultipleProviderIterator.h"

#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvFileSystem/FileOperations/SparseFileProvider.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <utility>

namespace Zorv::File {

std::unique_ptr<FileIteratorBase> MultipleProviderIterator::Init(const char* pattern, IteratorFlags flags) {
    std::string cleanPattern = OrEmpty(pattern);
    NormalizeSeparators(cleanPattern);
    const auto ask = [&](IFileProvider* provider) {
        // Owning the raw pointer at once deletes a listing that is not kept.
        std::unique_ptr<FileIteratorBase> iterator(
            provider->CreateIterator(cleanPattern.c_str(), flags & ~kIterateOrderMask));
        if (iterator && iterator->HasFile())
            mIterators.push_back(std::move(iterator));
    };

    for (IFileProvider* provider : GetFileProviderTable().Registered())
        ask(provider);
    if (mIterators.empty())
        ask(SparseFileProvider::GetInstance());

    if (mIterators.size() != 1)
        return nullptr;
    // The exchange empties this object, so the listing has a single owner.
    return std::move(std::exchange(mIterators, {}).front());
}

void MultipleProviderIterator::Advance() {
    if (!HasFile())
        return;
    First().Advance();
    // An exhausted listing must go at once, since HasFile looks only at the vector. With listings
    // of 2 and 1 entries, the second Advance moves on to the second listing.
    if (!First().HasFile())
        mIterators.erase(mIterators.begin());
}

} // namespace Zorv::File
