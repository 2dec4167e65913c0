// The e-mail sending service: one SMTP account (an agent) that sends a mail with a picture.
#pragma once

struct PwAgentRec;
/// An agent: one account, its server settings and the service state. Owned by its creator.
using PwAgent = PwAgentRec*;

/// Security types of an account: 0 no login and no TLS; 1 STARTTLS required; 2 TLS from the
/// start (smtps); 3 smtps on port 465, STARTTLS required on any other port. The server's
/// certificate is always verified, and the code is never sent without TLS.
enum PwSecurity { PW_SECURITY_NONE = 0, PW_SECURITY_STARTTLS = 1, PW_SECURITY_SSL = 2, PW_SECURITY_NOTSET = 3 };

/// An agent for the account (a single mail address, also the sender) and its authorisation code
/// (may be empty); null when the account is no single address. Thread: any.
PwAgent pwCreate(const char* account, const char* code);
/// Server host name, port (1 to 65535) and security type; refused values leave the agent unable
/// to send (pwSend then fails with a text saying why).
void pwSetOptions(PwAgent agent, const char* server, int port, int security);
/// A CA bundle (PEM file) to verify servers with, in place of the system's; null or "" restores
/// the system's. 0 when the file cannot be read.
int pwSetCaFile(PwAgent agent, const char* path);
/// The CA bundle agents created afterwards start with (null or "": the system's). Thread: any.
void pwSetDefaultCaFile(const char* path);
/// Makes the agent ready to send; nonzero on success.
int pwStartService(PwAgent agent);
/// Ends a send in flight at once (it fails with "stopped") and refuses sends until the next
/// start. Thread: any, also while another thread is inside pwSend.
void pwStopService(PwAgent agent);
/// Destroys the agent and sets the handle to null; no send may be in flight.
void pwDestroy(PwAgent& agent);
/// Sends one mail (UTF-8 texts; attachment path may be null or empty) and waits for the server's
/// answer: at most 10 s to connect, 60 s in all. Nonzero on success; otherwise pwGetLastError
/// says why. Thread: one sending thread at a time.
int pwSend(PwAgent agent, const char* recipient, const char* subject, const char* body, const char* attachment);
/// The text of the last failure ("" after a success); valid until the agent's next call.
const char* pwGetLastError(PwAgent agent);
const char* pwGetSenderName(PwAgent agent);
void pwSetSenderName(PwAgent agent, const char* name);
int pwGetFlags(PwAgent agent);
void pwSetFlags(PwAgent agent, int flags);
