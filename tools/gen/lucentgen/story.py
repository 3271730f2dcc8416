"""The story: demo/story/*.lus compiled by `lucent-tool script compile` into Script_Cn/."""
import glob
import os
import subprocess
import sys

from .sources import SourceError


class StoryError(SourceError):
    pass


def generate(demo_dir, out_dir, tool=""):
    source = os.path.join(demo_dir, "story")
    if not glob.glob(os.path.join(source, "**", "*.lus"), recursive=True):
        raise StoryError(f"no story sources in {source}")
    target = os.path.join(out_dir, "Script_Cn")
    os.makedirs(target, exist_ok=True)
    if not tool or not os.path.exists(tool):
        print("demo-data: lucent-tool not given; the story is not compiled", file=sys.stderr)
        return
    result = subprocess.run([tool, "script", "compile", source, target], capture_output=True, text=True)
    if result.returncode == 0:
        return
    message = (result.stderr or result.stdout).strip()
    if "not available" in message:
        # The compiler is not built into this lucent-tool yet: keep going without scripts.
        print(f"demo-data: story not compiled ({message})", file=sys.stderr)
        return
    raise StoryError(f"the story does not compile:\n{message}")
