#pragma once
#include <QString>
#include <stdexcept>

namespace remote {

// A failure of the remote layer. The message says what went wrong in words a user can read;
// callers show their own text ("连接总公司服务器失败！") where their window wants one.
class Error : public std::runtime_error {
 public:
  enum class Kind {
    NotConnected,    // a call on a connection that is not open
    ConnectFailed,   // refused, unreachable, timed out or rejected while opening
    Timeout,         // no whole reply within the call's time-out
    ConnectionLost,  // the server closed the connection before the reply was complete
    BadReply,        // the reply is not a well-formed message of the protocol
    Remote,          // the server ran the call and reported an error
    Data,            // a missing column, or a value that does not fit its column or argument
  };

  Error(Kind kind, const QString& message)
      : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}
  Kind kind() const { return kind_; }
  QString message() const { return message_; }

 private:
  Kind kind_;
  QString message_;
};

}  // namespace remote
