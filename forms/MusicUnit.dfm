object MusicUnit: TMusicUnit
  object MusicPanel: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object BGPanel: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 450
    OffsetX = 0
    OffsetY = 0
  end
  object Curtain00: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 0
    NumBlock = 3
    Text = 'SongCurtain.png'
  end
  object Curtain01: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 24
    NumBlock = 3
  end
  object Curtain02: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 48
    NumBlock = 3
  end
  object Curtain03: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 72
    NumBlock = 3
  end
  object Curtain04: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 96
    NumBlock = 3
  end
  object Curtain05: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 120
    NumBlock = 3
  end
  object Curtain06: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 144
    NumBlock = 3
  end
  object Curtain07: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 168
    NumBlock = 3
  end
  object Curtain08: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 192
    NumBlock = 3
  end
  object Curtain09: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 216
    NumBlock = 3
  end
  object Curtain10: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 240
    NumBlock = 3
  end
  object Curtain11: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 264
    NumBlock = 3
  end
  object Curtain12: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 288
    NumBlock = 3
  end
  object Curtain13: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 312
    NumBlock = 3
  end
  object Curtain14: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 336
    NumBlock = 3
  end
  object Curtain15: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 360
    NumBlock = 3
  end
  object Curtain16: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 384
    NumBlock = 3
  end
  object Curtain17: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 408
    NumBlock = 3
  end
  object Curtain18: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 1280
    SizeY = 24
    OffsetX = 0
    OffsetY = 432
    NumBlock = 3
  end
  object TitleP: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 562
    SizeY = 220
    OffsetX = 361
    OffsetY = 137
  end
  object SheetP: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    SizeX = 1013
    SizeY = 270
    OffsetX = 267
    OffsetY = 450
    Text = 'SongSheet.png'
  end
  object ScoreFrameP: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    SizeX = 267
    SizeY = 270
    OffsetX = 0
    OffsetY = 450
    Text = 'SongScoreFrame.png'
  end
  object PopBig00: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    SizeX = 34
    SizeY = 38
    OffsetX = 40
    OffsetY = 165
    NumBlock = 7
    Text = 'SongPopLarge.png'
  end
  object PopBig01: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 34
    SizeY = 38
    OffsetX = 78
    OffsetY = 165
    NumBlock = 7
  end
  object PopBig02: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 34
    SizeY = 38
    OffsetX = 116
    OffsetY = 165
    NumBlock = 7
  end
  object PopBig03: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 34
    SizeY = 38
    OffsetX = 154
    OffsetY = 165
    NumBlock = 7
  end
  object PopBig04: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 34
    SizeY = 38
    OffsetX = 192
    OffsetY = 165
    NumBlock = 7
  end
  object PopSmall00: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    SizeX = 15
    SizeY = 17
    OffsetX = 39
    OffsetY = 216
    NumBlock = 2
    Text = 'SongPopSmall.png'
  end
  object PopSmall01: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 58
    OffsetY = 216
    NumBlock = 2
  end
  object PopSmall02: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 77
    OffsetY = 216
    NumBlock = 2
  end
  object PopSmall03: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 96
    OffsetY = 216
    NumBlock = 2
  end
  object PopSmall04: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 115
    OffsetY = 216
    NumBlock = 2
  end
  object PopSmall05: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 134
    OffsetY = 216
    NumBlock = 2
  end
  object PopSmall06: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 153
    OffsetY = 216
    NumBlock = 2
  end
  object PopSmall07: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 172
    OffsetY = 216
    NumBlock = 2
  end
  object PopSmall08: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 191
    OffsetY = 216
    NumBlock = 2
  end
  object PopSmall09: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    AutoSize = False
    SizeX = 15
    SizeY = 17
    OffsetX = 210
    OffsetY = 216
    NumBlock = 2
  end
  object Score00: TVxRGBPanel
    Parent = ScoreFrameP
    MouseControl = False
    SizeX = 18
    SizeY = 29
    OffsetX = 213
    OffsetY = 95
    NumBlock = 10
    Text = 'SongScore.png'
  end
  object Score01: TVxRGBPanel
    Parent = ScoreFrameP
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 18
    SizeY = 29
    OffsetX = 191
    OffsetY = 95
    NumBlock = 10
  end
  object Score02: TVxRGBPanel
    Parent = ScoreFrameP
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 18
    SizeY = 29
    OffsetX = 169
    OffsetY = 95
    NumBlock = 10
  end
  object Score03: TVxRGBPanel
    Parent = ScoreFrameP
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 18
    SizeY = 29
    OffsetX = 147
    OffsetY = 95
    NumBlock = 10
  end
  object Score04: TVxRGBPanel
    Parent = ScoreFrameP
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 18
    SizeY = 29
    OffsetX = 125
    OffsetY = 95
    NumBlock = 10
  end
  object Score05: TVxRGBPanel
    Parent = ScoreFrameP
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 18
    SizeY = 29
    OffsetX = 103
    OffsetY = 95
    NumBlock = 10
  end
  object Score06: TVxRGBPanel
    Parent = ScoreFrameP
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 18
    SizeY = 29
    OffsetX = 81
    OffsetY = 95
    NumBlock = 10
  end
  object Score07: TVxRGBPanel
    Parent = ScoreFrameP
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 18
    SizeY = 29
    OffsetX = 59
    OffsetY = 95
    NumBlock = 10
  end
  object Score08: TVxRGBPanel
    Parent = ScoreFrameP
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 18
    SizeY = 29
    OffsetX = 37
    OffsetY = 95
    NumBlock = 10
  end
  object FrameBottom: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    SizeX = 1185
    SizeY = 16
    OffsetX = 46
    OffsetY = 434
    Text = 'SongFrameBottom.png'
  end
  object FrameLeft: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    SizeX = 46
    SizeY = 459
    OffsetX = 0
    OffsetY = 0
    Text = 'SongFrameLeft.png'
  end
  object FrameRight: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    SizeX = 49
    SizeY = 459
    OffsetX = 1231
    OffsetY = 0
    Text = 'SongFrameRight.png'
  end
  object FrameTop: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    SizeX = 1185
    SizeY = 59
    OffsetX = 46
    OffsetY = 0
    Text = 'SongFrameTop.png'
  end
  object HitLamp: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    SizeX = 39
    SizeY = 45
    OffsetX = 392
    OffsetY = 450
    Text = 'SongHitLamp.bmp'
  end
  object GClef: TVxRGBPanel
    Parent = MusicPanel
    MouseControl = False
    AutoSize = False
    SizeX = 126
    SizeY = 348
    OffsetX = 261
    OffsetY = 412
  end
  object WordP: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    AutoSize = False
    SizeX = 1152
    SizeY = 38
    OffsetX = 64
    OffsetY = 0
  end
  object ContinueCount: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    SizeX = 800
    SizeY = 227
    OffsetX = 240
    OffsetY = 60
    NumBlock = 12
    Text = 'SongCount.png'
  end
  object ContinueInfo: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    SizeX = 816
    SizeY = 426
    OffsetX = 232
    OffsetY = 240
    Text = 'SongCountYN.png'
  end
  object CaptionPanel: TVxRGBPanel
    Parent = MusicPanel
    Visible = False
    MouseControl = False
    SizeX = 256
    SizeY = 72
    OffsetX = 512
    OffsetY = 60
    NumBlock = 2
    Text = 'SongCapAuto.png'
  end
end
