"""pintora started by the game tells its parent at close which car to take
back: this test is the parent, listening on the paint link's socket in a
runtime folder of its own, and runs pintora in the offscreen platform on a
copy of the sample car (--screenshot closes it once shown). With the marker
word the notice names the car file; without it no notice is sent.
usage: notice_test.py BIN_DIR DATA_DIR"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile

bin_dir, data = sys.argv[1:3]
work = tempfile.mkdtemp()
try:
    run = os.path.join(work, "run")
    os.mkdir(run, 0o700)
    car = os.path.join(work, "my car.car")
    shutil.copy(os.path.join(data, "pintorad", "SAMPLE.CAR"), car)
    env = dict(os.environ, TORVA_RUNTIME_DIR=run, QT_QPA_PLATFORM="offscreen")
    link = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    link.bind(os.path.join(run, "paint-%d.sock" % os.getpid()))
    link.listen(2)

    def paint(*words):
        shot = os.path.join(work, "p.png")
        subprocess.run([os.path.join(bin_dir, "pintora"), "--home", data, "--screenshot", shot, *words],
                       env=env, check=True, timeout=120)

    def notice():
        link.settimeout(0)
        try:
            peer, _ = link.accept()
        except BlockingIOError:
            return None
        peer.settimeout(10)
        message = b""
        while chunk := peer.recv(4096):
            message += chunk
        peer.close()
        return message

    paint(car, "egnvjebzob")
    got = notice()
    want = b"pintora_new_car_data\0" + car.encode() + b"\0"
    if got != want:
        sys.exit("with the marker word the notice was %r, not %r" % (got, want))
    paint(car, "EGNVJEBZOB")
    got = notice()
    if got is not None:
        sys.exit("without the marker word a notice came: %r" % got)
    print("notice_test: the car file came back with the marker word only")
finally:
    shutil.rmtree(work)
