#pragma once
// The one exception type for failures that stop an operation. Thrown by value;
// its message is a fixed 300-byte buffer, so throwing never allocates.

#include <cstdarg>

class Error {
public:
    static constexpr int MessageSize = 300;

    Error();
    // printf-style message, cut to MessageSize - 1 characters.
    explicit Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual ~Error() = default;

    const char* Message() const { return message; }

protected:
    void Format(const char* format, va_list args);

private:
    char message[MessageSize];
};
