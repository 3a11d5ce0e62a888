/* The smallest CGI program that answers the bundled hello request the way scriptrun does:
   it reads the request body and writes the same response bytes. The floor that a CGI
   request's start-up and exit cost on this machine. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(void)
{
    const char* length = getenv("CONTENT_LENGTH");
    long n = length ? atol(length) : 0;
    char buffer[4096];
    while (n > 0) {
        ssize_t got = read(0, buffer, n < (long)sizeof buffer ? (size_t)n : sizeof buffer);
        if (got <= 0)
            break;
        n -= got;
    }
    fputs("Content-type: text/plane;charset=UTF-8\r\n\r\n"
          "s17messageC14hello,%20worldA1215sizesO5O5C11101110", stdout);
    return 0;
}
