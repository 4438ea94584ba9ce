// The package tool's commands, callable in-process so tests need not spawn it.
#pragma once

#include <iosfwd>
#include <streambuf>
#include <string>
#include <vector>

// Exit codes, as shells and scripts expect them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs `tavolix-pack` with its arguments (without the program name). `in` is what an argument
// "-" reads; the first form reads std::cin.
int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunPackTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err);

// An output stream buffer over a file descriptor that keeps the reason of the first failed
// write, which std::ostream drops; the tool names it when its output cannot be written.
class CFdOutputBuffer : public std::streambuf {
public:
    explicit CFdOutputBuffer(int fd) : m_fd(fd) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    ~CFdOutputBuffer() override { sync(); }
    CFdOutputBuffer(const CFdOutputBuffer&) = delete;
    CFdOutputBuffer& operator=(const CFdOutputBuffer&) = delete;

    int Error() const { return m_error; }  // errno of the failed write, 0 while none failed

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    bool Drain();

    int m_fd;
    int m_error = 0;
    char m_buffer[65536];
};
