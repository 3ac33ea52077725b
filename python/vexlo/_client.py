"""vexlo.Client: the ports of a machine that runs vexlo-browsed, over TCP (TLS when given an
ssl.SSLContext), in pure Python: socket, ssl and struct carry the frames, the package's own
encode and decode write and read the messages.

    with vexlo.Client("lab-7", 5150, ssl_context=context, timeout=10) as client:
        ports = client.browse()              # the ports of one browse: a list of PortInfo
        for ports in client.watch():         # the whole list again at every change
            ...                              # leaving the loop stops the browse

The client holds one connection, one service and one session from `with` (or the first
browse) until close(); each browse or watch starts a browse of its own and stops it. Every
failure is a ClientError, whose text and kinds are those of the C++ client."""
from __future__ import annotations

import socket
import ssl
import struct
import time
from typing import Generator, List, Optional, Type, TypeVar

from ._codec import decode, encode
from ._errors import VexloError
from ._messages import (BrowseResponseOut, BrowseStatusOut, CloseIn, Message, PortInfo,
                        ServerStatusOut, ServiceCreateIn, SessionOpenIn, SessionStatusOut,
                        StartBrowseIn, StopBrowseIn)

DEFAULT_PORT = 5150
# The longest frame the server writes (browse/Frame.h): a longer length is no reply of it.
MAX_FRAME_BYTES = 16 * 1024 * 1024
_HEADER = struct.Struct(">I")

_SERVICE_SPECIFICATION = '<service name="browse"/>'
_SESSION_CONFIGURATION = "<session/>"
_BROWSE_PARAMETERS = '<browse filter="serial"/>'


class ClientError(VexloError):
    """A browse that failed: `address` is the server's as `host:port` (`[::1]:5150` for IPv6),
    `request` the request being answered when it failed (None while connecting). Its text
    says what failed and where, as the C++ client's does."""

    def __init__(self, message: str, address: str, request: Optional[str] = None) -> None:
        Exception.__init__(self, message)
        self.code = 0
        self.name = None
        self.message = message
        self.address = address
        self.request = request

    def __str__(self) -> str:
        return self.message


class ConnectError(ClientError, ConnectionError):
    """No connection could be made: the name did not resolve, or the server refused."""


class TlsError(ClientError):
    """The TLS handshake failed or the server refused the client's certificate (under TLS 1.3
    the client learns that at its first read); also a CA, certificate or key file unread."""


class StatusError(ClientError):
    """A reply reported a status other than 0: `status_code` and the server's `status_text`.
    The connection stays sound: the client goes on closing what it opened."""

    def __init__(self, message: str, address: str, request: str, status_code: int,
                 status_text: str) -> None:
        super().__init__(message, address, request)
        self.status_code = status_code
        self.status_text = status_text


class ClosedError(ClientError, ConnectionError):
    """The server closed the connection, or the connection failed, before the reply came."""


class ClientTimeoutError(ClientError, TimeoutError):
    """No connection, handshake or reply within the client's timeout."""


class ProtocolError(ClientError):
    """A reply that is none of the service's: another message than asked for, bytes that do
    not decode, a frame longer than the server writes."""


def format_address(host: str, port: int) -> str:
    """`host:port`, an IPv6 address in brackets."""
    return f"[{host}]:{port}" if ":" in host else f"{host}:{port}"


def _duration(seconds: float) -> str:
    milliseconds = round(seconds * 1000)
    if milliseconds % 1000 == 0:
        return f"{milliseconds // 1000} s"
    return f"{milliseconds} ms"


def _reason(error: OSError) -> str:
    """The system's text of a failure, running on after a colon: "connection refused"."""
    text = error.strerror or str(error) or type(error).__name__
    return text[:1].lower() + text[1:]


def tls_reason(error: ssl.SSLError) -> str:
    """OpenSSL's reason for a failed TLS call, in OpenSSL's own words: "certificate verify
    failed (unable to get local issuer certificate)", "tlsv1 alert unknown ca"."""
    reason = str(error.reason or "").lower().replace("_", " ")
    if isinstance(error, ssl.SSLCertVerificationError) and error.verify_message:
        return f"{reason or 'certificate verify failed'} ({error.verify_message})"
    return reason or str(error)


_Reply = TypeVar("_Reply", ServerStatusOut, SessionStatusOut, BrowseStatusOut)


class Client:
    """A connection to vexlo-browsed at host:port, with a service and a session on it.

    `ssl_context` makes it TLS (verify the server with it; load a client certificate into it
    for a server that asks for one); `server_hostname` is the name checked in the server's
    certificate when it is not `host`. `timeout` (seconds) bounds the connection, the
    handshake and every reply; a watch waits for the next change as long as the server keeps
    the connection. Not safe to share between threads."""

    def __init__(self, host: str, port: int = DEFAULT_PORT,
                 ssl_context: Optional[ssl.SSLContext] = None, timeout: float = 10,
                 server_hostname: Optional[str] = None) -> None:
        if timeout <= 0:
            raise ValueError(f"timeout takes a number of seconds above 0, not {timeout}")
        self.host = host
        self.port = port
        self.ssl_context = ssl_context
        self.timeout = float(timeout)
        self.server_hostname = server_hostname
        self.address = format_address(host, port)
        self._socket: Optional[socket.socket] = None
        self._received = bytearray()
        self._service: Optional[int] = None
        self._session: Optional[int] = None
        self._browse: Optional[int] = None  # the browse open now, while a watch runs
        self._sound = False  # the connection can carry a further request

    def __enter__(self) -> "Client":
        self.open()
        return self

    def __exit__(self, *exc_info: object) -> None:
        if exc_info[0] is None:
            self.close()
        else:
            self._close_quietly()  # the error that left the block is the one to see

    def open(self) -> None:
        """Connects, creates the service and opens the session; nothing when already open."""
        if self._socket is not None:
            return
        self._connect()
        try:
            server = self._ask(ServiceCreateIn(service_specification=_SERVICE_SPECIFICATION),
                               ServerStatusOut)
            self._service = server.service_id
            session = self._ask(SessionOpenIn(service_id=self._service,
                                              session_configuration=_SESSION_CONFIGURATION),
                                SessionStatusOut)
            self._session = session.session_id
        except BaseException:
            self._close_quietly()
            raise

    def close(self) -> None:
        """Stops a browse still open, closes the session and the service, then the connection.
        Nothing when closed already."""
        try:
            if self._sound:
                self._finish()
        finally:
            self._drop()

    def browse(self) -> List[PortInfo]:
        """The ports of one browse: starts it, takes its first response and stops it."""
        watching = self.watch()
        try:
            return next(watching)
        finally:
            watching.close()  # stops the browse now, not when the generator is collected

    def watch(self) -> Generator[List[PortInfo], None, None]:
        """The ports of each response of one browse: the first at once, then the whole list
        again at every change the server tells. The browse is stopped when the generator is
        closed (a loop left, break, an exception, garbage collection)."""
        if self._browse is not None:
            raise RuntimeError(f"a browse is open on the client of {self.address}: leave its "
                               "watch first")
        self.open()
        started = self._ask(StartBrowseIn(service_id=self._require(self._service),
                                          session_id=self._require(self._session),
                                          browse_parameters=_BROWSE_PARAMETERS),
                            BrowseStatusOut)
        self._browse = started.browse_id
        try:
            deadline: Optional[float] = time.monotonic() + self.timeout
            while True:
                response = self._read_message("StartBrowseIn", deadline, browsing=True)
                if not isinstance(response, BrowseResponseOut):
                    raise ProtocolError(f"{self.address} answered StartBrowseIn with "
                                        f"{type(response).__name__}, not BrowseResponseOut",
                                        self.address, "StartBrowseIn")
                deadline = None  # a change may take any time to come
                yield list(response.ports)
        finally:
            self._stop_browse()

    # What follows is the exchange itself.

    @staticmethod
    def _require(identifier: Optional[int]) -> int:
        assert identifier is not None, "the service and session are open"
        return identifier

    def _connect(self) -> None:
        failing = f"cannot connect to {self.address}"
        try:
            raw = socket.create_connection((self.host, self.port), timeout=self.timeout)
        except socket.timeout:
            raise ClientTimeoutError(f"{failing}: no connection within {_duration(self.timeout)}",
                                     self.address) from None
        except OSError as error:
            raise ConnectError(f"{failing}: {_reason(error)}", self.address) from error
        raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        connection = raw
        if self.ssl_context is not None:
            try:
                connection = self.ssl_context.wrap_socket(
                    raw, server_hostname=self.server_hostname or self.host)
            except socket.timeout:
                raw.close()
                raise ClientTimeoutError(f"TLS with {self.address} failed: no handshake within "
                                         f"{_duration(self.timeout)}", self.address) from None
            except ssl.SSLError as error:
                raw.close()
                raise TlsError(f"TLS with {self.address} failed: {tls_reason(error)}",
                               self.address) from error
            except OSError as error:
                raw.close()
                raise TlsError(f"TLS with {self.address} failed: the server closed the "
                               f"connection" if isinstance(error, ConnectionError) else
                               f"TLS with {self.address} failed: {_reason(error)}",
                               self.address) from error
        self._socket = connection
        self._received = bytearray()
        self._sound = True

    def _send(self, request: Message) -> None:
        name = type(request).__name__
        body = encode(request)
        connection = self._connection()
        connection.settimeout(self.timeout)
        try:
            connection.sendall(_HEADER.pack(len(body)) + body)
        except socket.timeout:
            self._sound = False
            raise ClientTimeoutError(f"{self.address} took no request {name} within "
                                     f"{_duration(self.timeout)}", self.address, name) from None
        except OSError as error:
            raise self._failure(error, name) from error

    def _fill(self, count: int, name: str, deadline: Optional[float], browsing: bool) -> None:
        """Reads until `count` bytes wait in the buffer. What was read stays there until a
        whole frame is, so that an interrupted wait (Ctrl-C) leaves the stream readable."""
        connection = self._connection()
        while len(self._received) < count:
            if deadline is None:
                connection.settimeout(None)
            else:
                left = deadline - time.monotonic()
                if left <= 0:
                    self._sound = False
                    raise ClientTimeoutError(f"{self.address} sent no reply to {name} within "
                                             f"{_duration(self.timeout)}", self.address, name)
                connection.settimeout(left)
            try:
                piece = connection.recv(65536)
            except socket.timeout:
                continue  # the deadline is checked above
            except OSError as error:
                raise self._failure(error, name, browsing) from error
            if not piece:
                raise self._failure(None, name, browsing)
            self._received += piece

    def _read_message(self, name: str, deadline: Optional[float], browsing: bool) -> Message:
        """The next message the server sends."""
        self._fill(_HEADER.size, name, deadline, browsing)
        (length,) = _HEADER.unpack_from(self._received)
        if length > MAX_FRAME_BYTES:
            self._sound = False
            raise ProtocolError(f"{self.address} sent a frame longer than {MAX_FRAME_BYTES} "
                                "bytes", self.address, name)
        end = _HEADER.size + length
        self._fill(end, name, deadline, browsing)
        body = bytes(self._received[_HEADER.size:end])
        del self._received[:end]
        try:
            return decode(body)
        except VexloError as error:
            self._sound = False
            raise ProtocolError(f"{self.address} sent a reply to {name} that does not decode: "
                                f"{error.message}", self.address, name) from error

    def _ask(self, request: Message, reply_class: Type[_Reply]) -> _Reply:
        """Sends `request` and returns its reply, whose status must be 0. Responses of the
        open browse that come first are passed over: the server may push one meanwhile."""
        name = type(request).__name__
        self._send(request)
        deadline = time.monotonic() + self.timeout
        while True:
            reply = self._read_message(name, deadline, browsing=self._browse is not None)
            if isinstance(reply, BrowseResponseOut) and self._browse is not None:
                continue
            if not isinstance(reply, reply_class):
                self._sound = False
                raise ProtocolError(f"{self.address} answered {name} with "
                                    f"{type(reply).__name__}, not {reply_class.__name__}",
                                    self.address, name)
            if reply.status_code != 0:
                text = _status_text(reply)
                raise StatusError(f"the server answered {name} with status "
                                  f"{reply.status_code}: {text}", self.address, name,
                                  reply.status_code, text)
            return reply

    def _stop_browse(self) -> None:
        browse, self._browse = self._browse, None
        if browse is None or not self._sound:
            return
        self._browse = browse  # responses that still come are passed over
        try:
            self._ask(StopBrowseIn(service_id=self._require(self._service),
                                   session_id=self._require(self._session), browse_id=browse),
                      BrowseStatusOut)
        finally:
            self._browse = None

    def _finish(self) -> None:
        """Stops, closes the session and closes the service, as far as they are open."""
        self._stop_browse()
        if self._session is not None:
            session, self._session = self._session, None
            self._ask(CloseIn(service_id=self._require(self._service), session_id=session),
                      SessionStatusOut)
        if self._service is not None:
            service, self._service = self._service, None
            self._ask(CloseIn(service_id=service), SessionStatusOut)  # session 0: the service

    def _close_quietly(self) -> None:
        try:
            self.close()
        except ClientError:
            pass  # the first failure is the one reported

    def _drop(self) -> None:
        connection, self._socket = self._socket, None
        self._sound = False
        self._service = self._session = self._browse = None
        if connection is not None:
            connection.close()

    def _connection(self) -> socket.socket:
        if self._socket is None:
            raise RuntimeError(f"the client of {self.address} is closed")
        return self._socket

    def _failure(self, error: Optional[OSError], name: str, browsing: bool = False) -> ClientError:
        """What a failed read or write means; the connection is unusable after it."""
        self._sound = False
        if isinstance(error, ssl.SSLError) and not isinstance(error, ssl.SSLEOFError):
            return TlsError(f"TLS with {self.address} failed: {tls_reason(error)}",
                            self.address, name)
        if error is None or isinstance(error, (ConnectionError, ssl.SSLEOFError)):
            during = "during the browse" if browsing else f"before it answered {name}"
            return ClosedError(f"{self.address} closed the connection {during}", self.address,
                               name)
        return ClosedError(f"the connection to {self.address} failed: {_reason(error)}",
                           self.address, name)


def _status_text(reply: Message) -> str:
    if isinstance(reply, ServerStatusOut):
        return reply.server_status
    if isinstance(reply, SessionStatusOut):
        return reply.session_status
    if isinstance(reply, BrowseStatusOut):
        return reply.browse_status
    return ""
