/*
 * Connects libsndfile to an OutputFile. For a seekable staged file, libsndfile writes straight to
 * its descriptor. Otherwise it writes through the virtual I/O callbacks into the writer's `memory`
 * and `position`, and Close copies the finished bytes to the output in one Write. The callbacks
 * find the writer through the user pointer, which is `this`, so the writer must stay at one
 * address while the SNDFILE is open; copying is deleted. Close comes before the OutputFile's
 * Commit.
 */
#include "output/SoundWriter.h"

#include <algorithm>
#include <cstring>

namespace kestrune
{

namespace
{

SoundWriter& Self(void* user)
{
    return *static_cast<SoundWriter*>(user);
}

sf_count_t Length(void* user)
{
    return static_cast<sf_count_t>(Self(user).memory.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    SoundWriter& self = Self(user);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? self.position
                                                 : static_cast<sf_count_t>(self.memory.size());
    // A seek before the start is clamped to 0. A seek past the end is allowed; a later write then
    // fills the gap with zeros through resize.
    self.position = std::max<sf_count_t>(base + offset, 0);
    return self.position;
}

sf_count_t Read(void* destination, sf_count_t count, void* user)
{
    SoundWriter& self = Self(user);
    const auto size = static_cast<sf_count_t>(self.memory.size());
    // Returns only what lies between position and the end, e.g. size 100, position 90, count 32
    // gives 10.
    const sf_count_t available = std::clamp<sf_count_t>(size - self.position, 0, count);
    std::memcpy(destination, self.memory.data() + self.position,
                static_cast<std::size_t>(available));
    self.position += available;
    return available;
}

sf_count_t WriteBytes(const void* source, sf_count_t count, void* user)
{
    SoundWriter& self = Self(user);
    const auto end = static_cast<std::size_t>(self.position + count);
    if (end > self.memory.size())
    {
        // Grows the buffer only when writing past the end, so a header rewritten at offset 0
        // overwrites bytes in place.
        self.memory.resize(end);
    }
    std::memcpy(self.memory.data() + self.position, source, static_cast<std::size_t>(count));
    self.position += count;
    return count;
}

sf_count_t Tell(void* user)
{
    return Self(user).position;
}

SF_VIRTUAL_IO kMemoryFile = {&Length, &Seek, &Read, &WriteBytes, &Tell};

} // namespace

SoundWriter::SoundWriter(OutputFile& file, SF_INFO info) : file_(file)
{
    // SF_FALSE leaves the descriptor open, so the OutputFile can still flush, close and rename it.
    sound_ = file.Seekable() ? sf_open_fd(file.Descriptor(), SFM_WRITE, &info, SF_FALSE)
                             : sf_open_virtual(&kMemoryFile, SFM_WRITE, &info, this);
    if (sound_ == nullptr)
    {
        throw FileError("cannot write " + file.Path() + ": " + sf_strerror(nullptr));
    }
    // Integer formats clip instead of wrapping around when a sample exceeds full scale.
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundWriter::~SoundWriter()
{
    if (sound_ != nullptr)
    {
        sf_close(sound_);
    }
}

void SoundWriter::SetQuality(double quality)
{
    double clamped = std::clamp(quality, 0.0, 1.0);
    // If the VBR setting is not accepted, the inverted value is tried as a compression level; a
    // failure of that second command is ignored.
    if (sf_command(sound_, SFC_SET_VBR_ENCODING_QUALITY, &clamped, sizeof clamped) != SF_TRUE)
    {
        double level = 1.0 - clamped;
        sf_command(sound_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
}

void SoundWriter::Check(sf_count_t written, sf_count_t frames)
{
    if (written != frames)
    {
        const std::string why = sf_strerror(sound_);
        throw FileError("cannot write " + file_.Path() + ": " + why);
    }
}

void SoundWriter::Write(const double* interleaved, sf_count_t frames)
{
    Check(sf_writef_double(sound_, interleaved, frames), frames);
}

void SoundWriter::Write(const float* interleaved, sf_count_t frames)
{
    Check(sf_writef_float(sound_, interleaved, frames), frames);
}

void SoundWriter::Close()
{
    // sound_ is cleared before the check, so the destructor does not close it again after a throw.
    const int closed = sf_close(sound_);
    sound_ = nullptr;
    if (closed != 0)
    {
        throw FileError("cannot write " + file_.Path() + ": " + sf_error_number(closed));
    }
    // The in-memory file is written out only now, after libsndfile has finished the header in
    // memory.
    if (!file_.Seekable())
    {
        file_.Write(memory.data(), memory.size());
    }
}

} // namespace kestrune
