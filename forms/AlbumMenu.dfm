object AlbumMenu: TAlbumMenu
  object AlbumPanel: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
    Text = 'AlbumBG1.png'
  end
  object PageBtn1: TVxRGBBtn
    Parent = AlbumPanel
    SizeX = 120
    SizeY = 36
    OffsetX = 465
    OffsetY = 69
    NumBlock = 10
    Text = 'AlbumP1.png'
    PatFocus = 7
    PatSelected = 1
    PatDisable = 1
    AnimeWait = 4
  end
  object PageBtn2: TVxRGBBtn
    Parent = AlbumPanel
    SizeX = 120
    SizeY = 36
    OffsetX = 596
    OffsetY = 69
    NumBlock = 10
    Text = 'AlbumP2.png'
    PatFocus = 7
    PatSelected = 1
    PatDisable = 1
    AnimeWait = 4
  end
  object PageBtn3: TVxRGBBtn
    Parent = AlbumPanel
    SizeX = 120
    SizeY = 36
    OffsetX = 727
    OffsetY = 69
    NumBlock = 10
    Text = 'AlbumP3.png'
    PatFocus = 7
    PatSelected = 1
    PatDisable = 1
    AnimeWait = 4
  end
  object ThumbNail01: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 74
    OffsetY = 104
    Tag = 0
  end
  object ThumbNail02: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 306
    OffsetY = 104
    Tag = 1
  end
  object ThumbNail03: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 538
    OffsetY = 104
    Tag = 2
  end
  object ThumbNail04: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 770
    OffsetY = 104
    Tag = 3
  end
  object ThumbNail05: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 1002
    OffsetY = 104
    Tag = 4
  end
  object ThumbNail06: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 74
    OffsetY = 241
    Tag = 5
  end
  object ThumbNail07: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 306
    OffsetY = 241
    Tag = 6
  end
  object ThumbNail08: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 538
    OffsetY = 241
    Tag = 7
  end
  object ThumbNail09: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 770
    OffsetY = 241
    Tag = 8
  end
  object ThumbNail10: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 1002
    OffsetY = 241
    Tag = 9
  end
  object ThumbNail11: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 74
    OffsetY = 378
    Tag = 10
  end
  object ThumbNail12: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 306
    OffsetY = 378
    Tag = 11
  end
  object ThumbNail13: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 538
    OffsetY = 378
    Tag = 12
  end
  object ThumbNail14: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 770
    OffsetY = 378
    Tag = 13
  end
  object ThumbNail15: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 1002
    OffsetY = 378
    Tag = 14
  end
  object ThumbNail16: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 74
    OffsetY = 515
    Tag = 15
  end
  object ThumbNail17: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 306
    OffsetY = 515
    Tag = 16
  end
  object ThumbNail18: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 538
    OffsetY = 515
    Tag = 17
  end
  object ThumbNail19: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 770
    OffsetY = 515
    Tag = 18
  end
  object ThumbNail20: TVxRGBPanel
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 208
    SizeY = 120
    OffsetX = 1002
    OffsetY = 515
    Tag = 19
  end
  object LightPanel: TVxRGBPanel
    Parent = AlbumPanel
    MouseControl = False
    SizeX = 208
    SizeY = 120
    OffsetX = 74
    OffsetY = 104
    NumBlock = 3
    Text = 'AlbumHikari.png'
  end
  object GoodEndNum: TVxRGBNum
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 24
    SizeY = 30
    OffsetX = 452
    OffsetY = 655
    Text = 'AlbumNum.png'
    Column = 1
  end
  object GoodEndMax: TVxRGBNum
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 24
    SizeY = 30
    OffsetX = 483
    OffsetY = 655
    Column = 1
    Number = 6
  end
  object BadEndNum: TVxRGBNum
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 24
    SizeY = 30
    OffsetX = 452
    OffsetY = 687
    Column = 1
  end
  object BadEndMax: TVxRGBNum
    Parent = AlbumPanel
    AutoSize = False
    SizeX = 24
    SizeY = 30
    OffsetX = 483
    OffsetY = 687
    Column = 1
    Number = 3
  end
  object ExitBtn: TVxRGBBtn
    Parent = AlbumPanel
    SizeX = 160
    SizeY = 48
    OffsetX = 1075
    OffsetY = 644
    NumBlock = 4
    Text = 'AlbumBtnExit.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
  object PicturePanel: TVxRGBPanel
    Parent = AlbumPanel
    Visible = False
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
end
