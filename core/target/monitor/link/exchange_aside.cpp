// Sets the command that has just been answered aside while one more
// command is sent, and puts it back after.
#include "core/target/monitor/link/monitor_protocol.h"

namespace qel::core::monitor {

MonitorProtocol::ExchangeAside::ExchangeAside(MonitorProtocol& protocol)
    : p_(protocol),
      linkState_(protocol.linkState_),
      command_(protocol.command_),
      commandLength_(protocol.commandLength_),
      commandOverflow_(protocol.commandOverflow_),
      replyPending_(protocol.replyPending_),
      reply_(protocol.reply_),
      replyPosition_(protocol.replyPosition_),
      replyStart_(protocol.replyStart_),
      replyAllowance_(protocol.replyAllowance_),
      replyOpened_(protocol.replyOpened_),
      resendCount_(protocol.resendCount_),
      commandInProgress_(protocol.state_[MonitorState::CommandInProgress]),
      callersCommand_(protocol.callersCommand_) {}

MonitorProtocol::ExchangeAside::~ExchangeAside() {
    p_.linkState_ = linkState_;
    p_.command_ = command_;
    p_.commandLength_ = commandLength_;
    p_.commandOverflow_ = commandOverflow_;
    p_.replyPending_ = replyPending_;
    p_.reply_ = reply_;
    p_.replyPosition_ = replyPosition_;
    p_.replyStart_ = replyStart_;
    p_.replyAllowance_ = replyAllowance_;
    p_.replyOpened_ = replyOpened_;
    p_.resendCount_ = resendCount_;
    p_.state_[MonitorState::CommandInProgress] = commandInProgress_;
    p_.callersCommand_ = callersCommand_;
    // What was received is read; the next command starts a fresh chunk,
    // unless the link is to be brought in step first.
    if (p_.step_.inStep()) p_.chunkCount_ = p_.chunkPosition_ = 0;
}

}  // namespace qel::core::monitor
