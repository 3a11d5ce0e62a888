// The fatal record and the end of the process after a failure that comes before the request.
#include "host/fatal_error.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/command_line.h"
#include "host/configuration.h"
#include "host/debugger_seams.h"
#include "host/journal.h"
#include "host/response_stream.h"

namespace {

// "S148555" (the code 8555), the class digit '0' + k, the k digits of the message's byte
// length and the message as it stands, not percent-encoded.
void write_fatal_record(const char* message)
{
    std::string length = std::to_string(std::strlen(message));
    std::string record = "S148555";
    record += static_cast<char>('0' + length.size());
    record += length;
    record += message;
    response_write(record.data(), record.size());
}

}  // namespace

void raise_fatal_error(const char* message)
{
    if (request_form == REQUEST_FORM_CGI)
        response_write_text(RESPONSE_HEADER);
    write_fatal_record(message);
    response_flush();
#if SCRIPTRUN_DEBUGGER
    host_debugger_seams.close_link();
#endif
    if (configuration.log_file[0] != 0)
        write_journal(configuration.log_file);
    close_response();
    std::exit(0);
}
