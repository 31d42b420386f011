/*
 * Builds the reply to one request from datagrams taken one at a time. take() filters by tag,
 * stores rows and completes on an end or an error; finish() moves the reply out and names the
 * outcome of an incomplete one.
 */
#include "edge/management/management_reply.h"

#include "core/list_limit.h"
#include "text/gbk.h"

namespace vextral {

void ManagementReplyCollector::take(std::string_view datagram) {
    if (complete_) {
        return;
    }
    JsonDocument packet;
    if (!packet.parse(utf8ReplyToGbk(datagram)) || packet.kindOf() != jsonKindObject) {
        foreignText_ = true;
        return;
    }
    if (packet.kindOf("_tag") == jsonKindNull || packet.getText("_tag") != tag_) {
        return;  // another request's reply
    }
    begun_ = true;
    const std::string type = packet.getText("_type");
    if (type == "row") {
        // Only kept rows add to rowBytes_, so a smaller row can still fit after a larger one was
        // left out: with 100 bytes to spare, 150 are dropped and a later 80 kept.
        if (reply_.rows.size() >= static_cast<std::size_t>(kListEntryLimit) ||
            rowBytes_ + datagram.size() > kRowBytesLimit) {
            reply_.rowsCapped = true;
            return;
        }
        rowBytes_ += datagram.size();
        reply_.rows.push_back(std::move(packet));
    } else if (type == "end") {
        reply_.outcome = ManagementOutcome::Answered;
        complete_ = true;
    } else if (type == "error") {
        reply_.error = packet.getText("error");
        reply_.outcome = reply_.error == "badauth"      ? ManagementOutcome::BadAuth
                         : reply_.error == "unknowncmd" ? ManagementOutcome::UnknownCommand
                                                        : ManagementOutcome::OtherError;
        reply_.rows.clear();
        complete_ = true;
    }
}

ManagementReply ManagementReplyCollector::finish() && {
    if (!complete_) {
        // begun_ goes first: once a datagram of the tag has come, foreign text beside it no longer
        // matters.
        reply_.outcome = begun_         ? ManagementOutcome::CutShort
                         : foreignText_ ? ManagementOutcome::NotJson
                                        : ManagementOutcome::NoAnswer;
    }
    return std::move(reply_);
}

}  // namespace vextral
