// Standard output as the tool writes it: a stream over a file descriptor
// that keeps the reason of its first failed write. A full disk found in
// the middle of a long report is still named at the end, when the tool
// checks that its output arrived.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int fd);
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;
    // The errno of the first write that failed; 0 while none has.
    int failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    bool drain();
    int fd_;
    int failure_ = 0;
    char buffer_[8192];
};

// Pushes what is buffered to its file and checks that all of it arrived:
// "" when it did, else why not ("No space left on device").
std::string finish_output(std::ostream& out);
