/*
 * Buffers output and writes it to a file descriptor, remembering the first errno that stopped a
 * write. overflow, xsputn and sync all empty the buffer through drain, and once failure_ is set
 * drain writes nothing more. finish_output makes the last push and turns the outcome into text.
 */
#include "tool/cli/output.h"

#ifndef _WIN32
#include <poll.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

// write may take part of the buffer, so the loop goes on from the first byte not yet accepted. A
// signal merely repeats the call, and a return of 0 is recorded as EIO.
bool DescriptorOutput::drain() {
    const char* next = pbase();
    while (failure_ == 0 && next < pptr()) {
        const ssize_t n = write(fd_, next, size_t(pptr() - next));
        if (n > 0) {
            next += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
#ifndef _WIN32
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor left non-blocking by whoever opened it.
            pollfd ready{fd_, POLLOUT, 0};
            // Waits without a time limit until the descriptor takes bytes again; a wait cut short
            // by a signal leads back to write.
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) failure_ = errno;
#endif
        } else {
            failure_ = n < 0 ? errno : EIO;
        }
    }
    // Output after a failure is dropped: the command still ends, and then
    // reports the failure.
    setp(buffer_, buffer_ + sizeof buffer_);
    return failure_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // With eof as argument there is no character to store: the call asks for the push alone, and
    // not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize DescriptorOutput::xsputn(const char* bytes, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        // With an empty buffer of 8192, 10000 bytes go in as 8192, a drain, then 1808. After a
        // failed drain the count returned is short, which the stream takes as an error.
        if (pptr() == epptr() && !drain()) break;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = count - done < room ? count - done : room;
        std::memcpy(pptr(), bytes + done, size_t(part));
        pbump(int(part));
        done += part;
    }
    return done;
}

int DescriptorOutput::sync() { return drain() ? 0 : -1; }

std::string finish_output(std::ostream& out) {
    // flush() does nothing on a stream already marked bad, so the buffer
    // is pushed directly.
    std::streambuf* buffer = out.rdbuf();
    const bool synced = buffer == nullptr || buffer->pubsync() == 0;
    if (synced && out.good()) return "";
    // Another kind of buffer, or one with no errno kept, is reported as EIO.
    const auto* descriptor = dynamic_cast<const DescriptorOutput*>(buffer);
    return std::strerror(descriptor && descriptor->failure() ? descriptor->failure() : EIO);
}
